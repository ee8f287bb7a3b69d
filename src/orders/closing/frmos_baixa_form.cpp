// The closing window's layout: every tab, caption, size and limit of the
// boxes, built as Qt Designer's generated code would; the window's files
// keep only what it does with them.

#include "orders/closing/frmos_baixa_form.h"
#include "orders/closing/baixa_adicionais.h"
#include "orders/closing/baixa_tecnicos.h"

#include "common/limites.h"
#include "common/mascaras.h"
#include "common/utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rq {

namespace {

using baixa::kAdicDesmarcado;
using baixa::kAdicMarcado;

// Puts labelled controls on a tab, three to a row.
class BxGrade {
public:
    // The grid is installed on the tab at once and belongs to it. This object is only a cursor
    // over the grid and may go out of scope while the controls stay.
    explicit BxGrade(QWidget *aba) : g_(new QGridLayout(aba)) {}
    // Creates the control without a parent; the installed layout gives it the tab as its parent.
    // The object name matters beyond styling, because teclaEnter finds boxes by it. `lbl` hands
    // the caption back to callers that change or hide it later.
    template <class W> W *add(const char *nome, const QString &rotulo = {}, QLabel **lbl = nullptr)
    {
        auto *w = new W;
        w->setObjectName(nome);
        // Each slot takes two columns, caption and control. With four slots used, n_ = 4 gives row
        // 1 and column 2, so the caption sits in column 2 and the control in column 3.
        const int linha = n_ / 3, col = (n_ % 3) * 2;
        ++n_;
        // The label is made even when the caption is empty, so `lbl` has something to return and a
        // caller can set its text afterwards.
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
        // Skips to the start of the next row when the current one is partly used: n_ = 4 becomes
        // 6, which is row 2. A full row, such as n_ = 6, is left as it is.
        if (n_ % 3)
            n_ += 3 - n_ % 3;
        g_->addWidget(w, n_ / 3, 0, 1, 6);
        // Counts as three slots, a whole row, so the next add() starts on a row of its own: n_ = 6
        // becomes 9, row 3.
        n_ += 3;
        return w;
    }
    // A caption or a control at a place of its own: a table of readings.
    void rotulo(const QString &texto, int linha, int coluna, int colunas = 1)
    {
        // Neither this nor em() moves n_. A tab should use either these two or add() and largo(),
        // or controls would land on the same cells.
        g_->addWidget(new QLabel(texto), linha, coluna, 1, colunas);
    }
    // Takes a QString and not a literal, since the flow table of tab 7 puts its names together at
    // run time.
    template <class W> W *em(const QString &nome, int linha, int coluna)
    {
        auto *w = new W;
        w->setObjectName(nome);
        g_->addWidget(w, linha, coluna);
        return w;
    }
    // Lets a tab place a nested layout below its slots, as montaAba0 does.
    QGridLayout *layout() const { return g_; }

private:
    QGridLayout *g_;
    // Slots used so far, not controls: a whole-row control counts as three.
    int n_ = 0;
};

// Yes/no cells keep "q"/"þ" as their text and are drawn as a check box.
class DaDelegado : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws in two passes: first the ordinary cell with its text removed, which keeps background
    // and selection, then the check box on top. The cell's data is not touched, so code that reads
    // the grid still finds the mark characters.
    void paint(QPainter *p, const QStyleOptionViewItem &op, const QModelIndex &i) const override
    {
        const QString t = i.data().toString();
        // Only column 1 is drawn as a box, and only for the two marks. The same letter in another
        // column, or other text in this one, is painted as plain text.
        if (i.column() != 1 || (t != kAdicMarcado && t != kAdicDesmarcado)) {
            QStyledItemDelegate::paint(p, op, i);
            return;
        }
        QStyleOptionViewItem fundo = op;
        // Fills the copy from the index, text included, so the text has to be cleared after this
        // call and not before.
        initStyleOption(&fundo, i);
        fundo.text.clear();
        // A view may paint without giving its widget; the application's style then stands in.
        const QWidget *w = op.widget;
        QStyle *s = w ? w->style() : QApplication::style();
        s->drawControl(QStyle::CE_ItemViewItem, &fundo, p, w);
        QStyleOptionButton caixa;
        const int lado = s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
        // Centres a square in the cell: with an indicator of 16 and the centre at x = 50, the box
        // starts at 42.
        caixa.rect = QRect(op.rect.center().x() - lado / 2, op.rect.center().y() - lado / 2, lado, lado);
        caixa.state = QStyle::State_Enabled | (t == kAdicMarcado ? QStyle::State_On : QStyle::State_Off);
        s->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caixa, p, w);
    }
};

} // namespace

// The callback is optional and runs before the label's own handling, which takes place in either
// case.
void BxRotulo::mouseDoubleClickEvent(QMouseEvent *ev)
{
    if (aoDuploClique)
        aoDuploClique();
    QLabel::mouseDoubleClickEvent(ev);
}

// Builds the whole window once, and has to finish before ligaEntrada connects the boxes. The order
// inside is fixed: the frame and its tabs come first, then the steps that fill empty tabs or
// extend existing ones, then lists and limits, which use boxes from all of them.
void FrmOS_Baixa_Form::monta(QWidget *janela)
{
    auto *raiz = new QVBoxLayout(janela);

    auto *topo = new QHBoxLayout;
    // Radio buttons exclude each other within one parent. This frame keeps the three search modes
    // apart from the team and member pair, which has SSPanel1 for the same reason.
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
    topo->addWidget(Label1_0);
    topo->addWidget(MskNum_OS);
    CmdLacreHd = new QPushButton(u("Lacre"));
    CmdLacreHd->setObjectName("CmdLacreHd");
    topo->addWidget(CmdLacreHd);
    TxtTipo_Requerimento = new QLineEdit;
    TxtTipo_Requerimento->setObjectName("TxtTipo_Requerimento");
    // The clerk cannot type here; the text changes through the nature panel once the change is
    // saved. An empty box also tells CmdAlteraNat_Click that there is nothing to change.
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
    // Shown for reference, and read back as the issue date when the execution date is checked.
    TxtData_OS_Emissao->setReadOnly(true);
    cab->addWidget(new QLabel(u("Requerente:")));
    cab->addWidget(TxtNome, 1);
    cab->addWidget(new QLabel(u("Emissão:")));
    cab->addWidget(TxtData_OS_Emissao);
    // The pair's own parent: without it, choosing a team or a member could also clear a mark in
    // another group of radio buttons.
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

    // addTab appends, so the order of these calls gives each tab its index: 0 here, 1 to 11 from
    // montaAbasSatelites, then 12 and 13 from montaAba12. Moving a call shifts the tabs after it.
    Tabela = new QTabWidget;
    Tabela->setObjectName("Tabela");
    Tabela->addTab(montaAba0(), u("&Dados da OS"));
    montaAbasSatelites();
    montaAba12();
    raiz->addWidget(Tabela, 1);

    pnlAviso = new QLabel(u("Atenção!!! Esta Ordem de serviço está configurada como SEM COBRANÇA. Qualquer "
                            "material/serviço adicionado será para histórico."));
    pnlAviso->setObjectName("pnlAviso");
    // Without wrapping, the sentence would stay on one line and force the window to be at least
    // that wide. The label starts hidden.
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
    // The letter after & is the Alt shortcut: "A&tualizar" answers Alt+T.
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
    // The tabs filled after the frame: their controls come after it in the
    // focus chain, as in the old layout.
    montaEntrada(janela);
    // This step and the next two fill tabs that were added empty, so those tabs must exist by now.
    montaHidrometro();
    montaDadosTecnicos();
    montaDadosAdicionais();
    // Reaches combos on several tabs, from CmbDeferimento on the first to CmbTerrenoBaldio on tab
    // 9, so it runs after all of them are made.
    encheListasFixas();
    // Has to follow every builder: it uses txtFabricante, the technical boxes and Text1, whose
    // pointers are set only in the steps just above.
    limitaCaixas();
    janela->resize(bxPx(12000), bxPx(8400));
}

// The lists whose items never change.
void FrmOS_Baixa_Form::encheListasFixas()
{
    // The words are compared as text elsewhere: CmbDeferimento_Click looks for exactly "NÃO", so a
    // change here needs one there. Adding to an empty combo makes its first item current, so these
    // show "SIM" until the index is set.
    for (QComboBox *c : {CmbDeferimento, CmbHidrLacrado, CmbHidrFunc, CmbExisteFontProp, CmbExisteRedeEsgo,
                         CmbImovelLigRedeEsgo, CmbExisteCaixaAgua, CmbExisteVestigioVazAnt, CmbUsuDeclConsertoVaz,
                         CmbHouveTrocaHidr, CmbPasseio2, CmbPasseio, CmbColetaLixo, CmbLimpezaPub, CmbTerrenoBaldio})
        c->addItems({"SIM", u("NÃO")});
    // Not a plain yes/no list: this combo has four answers, so it is kept out of the loop above.
    CmbConseguiuContatarVaz->addItems({"SIM", u("NÃO"), u("VISÍVEL"), u("INVISÍVEL")});
    CmbTesteUtilizado->addItems(
        {u("SUCÇÃO"), u("BAIXA DO NÍVEL DO RESERV."), u("MOV. PONTEIRO"), u("CINZA NO VAZO SANITÁRIO"), u("REGISTRO")});
    // The place decides which total a piece goes into, the street's or the pavement's.
    // CmbLocal_GotFocus drops the first item that filling makes current.
    CmbLocal->addItems({"RUA", u("CALÇADA")});
    CmbServico->addItems({u("ÁGUA"), u("ÁGUA E ESGOTO"), u("ESGOTO")});
}

// What each box's column (or the line it goes into) holds: PostgreSQL
// refuses more, SQLite would keep it.
void FrmOS_Baixa_Form::limitaCaixas()
{
    using schema::Banco;
    // Dates and hours are typed as dd/mm/aaaa and hh:mm and bound as values.
    for (QLineEdit *d : {MskData_OS_Executado, MskData_OS_Termino})
        limitaTextoLivre(d, 10);
    // Only the length is limited while typing; whether the hour exists is checked when the box is
    // left.
    for (QLineEdit *h : {mskHoraInicio, mskHoraTermino})
        limitaTextoLivre(h, 5);
    // The limit comes from the column and not from a number written here, so table and column must
    // name the place where the box is stored.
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
    // Two notes with nearly the same name go to different tables: this one to the order, the next
    // to the request.
    limitaPelaColuna(TxtObservacao, Banco::Requerim, "OS", "observacao", u("Observação"));
    limitaPelaColuna(txtObservacao_OS, Banco::Requerim, "Requerimento", "Observacao", u("Observação da OS"));

    // One row per box with the column that limits it. The column name alone is not enough:
    // TxtTestada2 and TxtTestada both use "testada", but in different tables.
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
    // Each box gets its limit and also joins caixasNumericas_. A numeric box added to the window
    // belongs in one of these two tables, or it gets neither.
    for (const auto &n : numeros) {
        limitaValorBr(n.caixa, Banco::Requerim, n.tabela, n.coluna, u(n.campo));
        caixasNumericas_ << n.caixa;
    }
    // These boxes share one table in the other database, Contas, so a row needs only the column
    // and the name.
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
    // Same treatment as above; the boxes join the same caixasNumericas_ list, whichever database
    // they belong to.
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
    // The one collector counter that stays editable; montaColetor makes the other three read-only,
    // so they need no limit here.
    limitaDigitos(Txt_OsEmExec, 6);
    // The grid editor takes the limit of the field it opens on.
    Text1->setMaxLength(0);
}

// Returns the page without a parent; addTab takes it over. The order of the add() calls sets the
// places, three to a row: both dates and the start hour fill row 0, and the end hour opens row 1.
QWidget *FrmOS_Baixa_Form::montaAba0()
{
    auto *aba = new QWidget;
    BxGrade g(aba);
    MskData_OS_Executado = g.add<QLineEdit>("MskData_OS_Executado", u("Inicio Exec:"));
    MskData_OS_Termino = g.add<QLineEdit>("MskData_OS_Termino", u("Término Exec:"));
    mskHoraInicio = g.add<QLineEdit>("mskHoraInicio", u("Hr. Ini.:"));
    mskHoraTermino = g.add<QLineEdit>("mskHoraTermino", u("Hr Term.:"));
    CmbVeiculo = g.add<QComboBox>("CmbVeiculo", u("Veículo:"));
    MskVeiculoKm = g.add<QLineEdit>("MskVeiculoKm", u("Km rodados:"));
    // The object name starts with a small t, unlike the member. Lookups by name, such as the Enter
    // route, must use this spelling.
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
    // Being editable gives the combo an inner line edit; montaHidrometro limits that edit and
    // would get a null pointer without it.
    txtdiametro_hidr->setEditable(true);
    // add() gives no text to the control itself, so a button's caption is set afterwards and the
    // label beside it stays empty.
    CmdLiberaAlteracaoHD = g.add<QPushButton>("CmdLiberaAlteracaoHD");
    CmdLiberaAlteracaoHD->setText(u("Liberar"));
    MskLeitura_hidrometro = g.add<QLineEdit>("MskLeitura_hidrometro", u("Leitura:"));
    MskLeitura_hidrometroAnt = g.add<QLineEdit>("MskLeitura_hidrometroAnt", u("Leitura anterior:"));
    // The caption is kept in a member. add() names only the control, so the label's own object
    // name is set on a line apart.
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
    // Of the five "Tipo:" captions only this one is kept; the other four have no member pointing
    // at them.
    MskTipo_Outros = g.add<QLineEdit>("MskTipo_Outros", u("Tipo:"), &Label_35);
    Label_29->setObjectName("Label_29");
    Label_30->setObjectName("Label_30");
    Label_31->setObjectName("Label_31");
    Label_32->setObjectName("Label_32");
    Label_34->setObjectName("Label_34");
    Label_35->setObjectName("Label_35");
    // One caption heads eight boxes: the seven added next have empty labels. They are the eight
    // that BuscaPrevMapaCad fills from the service address.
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
    // The 36 slots above fill rows 0 to 11, so this takes row 12 and the observation below takes
    // row 13.
    PnlSituacao = g.largo<QLabel>("PnlSituacao");
    // Named "txtObservacao" while the member starts with a capital T; name lookups need the small
    // letter.
    TxtObservacao = g.largo<QLineEdit>("txtObservacao");

    auto *listas = new QGridLayout;
    // encheEquipeExec changes this caption to "Membro/equipe:" when the list shows members, so it
    // is kept in a member.
    Label1_3 = new QLabel(u("Equipe:"));
    Label1_3->setObjectName("Label1_3");
    LstEquipeExec = new QListWidget;
    LstEquipeExec->setObjectName("LstEquipeExec");
    // Each click switches one row on or off without touching the others, so several people or
    // teams can be marked with no key held down.
    LstEquipeExec->setSelectionMode(QAbstractItemView::MultiSelection);
    LstOS_Classif = new QListWidget;
    LstOS_Classif->setObjectName("LstOS_Classif");
    LstOS_Classif->setSelectionMode(QAbstractItemView::MultiSelection);
    listas->addWidget(Label1_3, 0, 0);
    listas->addWidget(new QLabel(u("Classificação OS:")), 0, 1);
    listas->addWidget(LstEquipeExec, 1, 0);
    listas->addWidget(LstOS_Classif, 1, 1);

    // Holds the controls of the related order in a grid of its own, so they can be shown and
    // hidden as one.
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
    // The button shows only a sign, so the tooltip says what it adds.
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
    // Placed at row 1, column 3, and spans three rows, so the list stands beside the type, the
    // applicant and the note.
    fo->addWidget(lstTipo_RequerimentoOS, 1, 3, 3, 1);
    fo->addWidget(cmdExcluirRequerimento, 3, 4);

    auto *v = new QVBoxLayout;
    v->addLayout(listas);
    // Outside the frame it shows and hides, so it can be ticked again.
    v->addWidget(ChkHabilitarOSrelacionada);
    v->addWidget(FrameOS);
    // Row 100 is far below the last row used by the slots, 13, and the empty rows between take no
    // height. The layout spans all six columns; rows added above must stay under 100.
    g.layout()->addLayout(v, 100, 0, 1, 6);
    return aba;
}

void FrmOS_Baixa_Form::montaAbasSatelites()
{
    // 1
    auto *a1 = new QWidget;
    {
        // Each tab has its own braces, so the cursor starts again at slot 0 and the name g can be
        // used for every tab.
        BxGrade g(a1);
        LstServicos_e_Materiais = g.largo<QListWidget>("LstServicos_e_Materiais");
        LstServicos_e_Materiais->setToolTip(u("Serviços e materiais da OS"));
        // More than a display: listaServicos reads the running total back from this text, so it
        // must hold nothing but a number in the form NumeroBr writes.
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
        // Its items are the test methods, not yes and no; encheListasFixas fills it apart from its
        // neighbours.
        CmbTesteUtilizado = g.add<QComboBox>("CmbTesteUtilizado", u("Teste utilizado:"));
        CmbExisteVestigioVazAnt = g.add<QComboBox>("CmbExisteVestigioVazAnt", u("Vestígio de vazamento:"));
        CmbUsuDeclConsertoVaz = g.add<QComboBox>("CmbUsuDeclConsertoVaz", u("Declarou conserto:"));
        CmbConseguiuContatarVaz = g.add<QComboBox>("CmbConseguiuContatarVaz", u("Vazamento:"));
        CmbHouveTrocaHidr = g.add<QComboBox>("CmbHouveTrocaHidr", u("Troca de hidrômetro:"));
        // These five and the number of people take digits only and are padded to three when left;
        // montaEntrada gives them that rule.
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
        // Placed by hand in column 2, with the final reading in column 4, so the same readings of
        // both meters stand under each other.
        TxtVLc_LeituraInicial = g.em<QLineEdit>("TxtVLc_LeituraInicial", 0, 2);
        g.rotulo(u("Leitura final:"), 0, 3);
        TxtVLc_LeituraFinal = g.em<QLineEdit>("TxtVLc_LeituraFinal", 0, 4);
        g.rotulo(u("Hidrômetro padrão (VLp):"), 1, 0);
        g.rotulo(u("Leitura inicial:"), 1, 1);
        TxtVLp_LeituraInicial = g.em<QLineEdit>("TxtVLp_LeituraInicial", 1, 2);
        g.rotulo(u("Leitura final:"), 1, 3);
        TxtVLp_LeituraFinal = g.em<QLineEdit>("TxtVLp_LeituraFinal", 1, 4);
        // The caption spans two columns, which puts the box in column 2, in line with the initial
        // readings above it.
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
        // montaEntrada later finds this tab's grid through the parent of CmbLocal and adds the
        // paving buttons below the list.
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
    // Added empty to keep its place as tab 5. montaDadosTecnicos fills it after the frame is done,
    // which puts its boxes later in the focus chain.
    tabDadosTecnicos->setObjectName("tabDadosTecnicos");
    Tabela->addTab(tabDadosTecnicos, u("Dados técnicos"));
    montaAbasCadastro();
}

// Tabs 6 to 11: registration changes, accuracy test, property, inspection, additional data.
void FrmOS_Baixa_Form::montaAbasCadastro()
{
    // 6
    auto *a6 = new QWidget;
    {
        BxGrade g(a6);
        ChkAlt_Economias = g.add<QCheckBox>("ChkAlt_Economias");
        // A check box carries its own text, so the grid's caption is left empty.
        ChkAlt_Economias->setText(u("Economias"));
        // The economy boxes exist four times with close names: whole words on the first tab, no
        // number on tab 2, a 2 here and a 3 on tab 8. Check the suffix before using one.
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
        // This name does not last: montaEntrada changes it to "cmbConvenio", with a small c, for
        // the agreement picker.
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
        // Each row holds the addresses of three members, so the loop below can create the boxes
        // and store them without nine separate lines.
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
            // The name is prefix plus ending, and the cell follows the indexes: v = 1 and k = 2
            // give "TxtQtransicaoPerc" in row 2, column 3. The endings must keep the order of the
            // pointers above.
            for (int k = 0; k < 3; ++k)
                *vazoes[v].caixas[k] =
                    g.em<QLineEdit>(QString(vazoes[v].nome) + QStringList{"Inic", "Final", "Perc"}[k], v + 1, k + 1);
        }
        g.rotulo(u("Resultado:"), 4, 0);
        TxtResultado2 = g.em<QLineEdit>("TxtResultado2", 4, 1);
    }
    // Tab 3 has this same caption, and tabs 8 and 10 share another, so a tab cannot be told apart
    // by its text.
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
        // The inspection's own frontage, apart from TxtTestada on tab 9. Both go through
        // TxtTestada_LostFocus but are stored in different tables.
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
    // Added empty as tab 11; montaDadosAdicionais puts the grid and its floating editors in it.
    tabDadosAdicionais->setObjectName("tabDadosAdicionais");
    Tabela->addTab(tabDadosAdicionais, u("Dados Adicionais"));
}

// Adds two tabs, not one: the electronic closing at 12, and the meter data at 13, which stays
// empty until montaHidrometro runs.
void FrmOS_Baixa_Form::montaAba12()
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
    // Has to follow the block above, since it works on the grid made there and gives
    // CmdRecebeGrade its final text.
    montaColetor(a12); // collector tab
    Tabela->addTab(a12, u("Baixa de O.S eletrônica"));
    tabHidrometro = new QWidget;
    tabHidrometro->setObjectName("tabHidrometro");
    Tabela->addTab(tabHidrometro, u("Dados do Hidrômetro"));
}

void FrmOS_Baixa_Form::montaEntrada(QWidget *janela)
{
    // Paving buttons below the tab's boxes.
    if (auto *g = qobject_cast<QGridLayout *>(CmbLocal->parentWidget()->layout())) {
        CmdAdicionarDim = new QPushButton(u("Adicionar"));
        CmdAdicionarDim->setObjectName("CmdAdicionarDim");
        CmdRemoverDim = new QPushButton(u("Remover"));
        CmdRemoverDim->setObjectName("CmdRemoverDim");
        // Read once, before either button is added, because adding the first would raise the count
        // and push the second a row down. Six slots and the list use rows 0 to 2, so both buttons
        // land on row 3.
        const int linha = g->rowCount();
        g->addWidget(CmdAdicionarDim, linha, 0);
        g->addWidget(CmdRemoverDim, linha, 1);
    }

    // The nature change panel floats over the window until it is closed.
    Painel_AlteraNatReq = new QFrame(janela);
    Painel_AlteraNatReq->setObjectName("Painel_AlteraNatReq");
    Painel_AlteraNatReq->setFrameShape(QFrame::Panel);
    // A child widget lets what lies behind it show through by default. The panel floats over other
    // controls, so it has to paint its own background.
    Painel_AlteraNatReq->setAutoFillBackground(true);
    Painel_AlteraNatReq->setToolTip(u("Painel p/ alterar Natureza"));
    auto *pn = new QGridLayout(Painel_AlteraNatReq);
    pn->addWidget(new QLabel(u("Alteração de Natureza de Requerimento")), 0, 0, 1, 3);
    pn->addWidget(new QLabel(u("Nova Natureza:")), 1, 0);
    CmbNaturezas = new QComboBox;
    CmbNaturezas->setObjectName("CmbNaturezas");
    pn->addWidget(CmbNaturezas, 1, 1, 1, 2);
    cmdConfAlteraNat = new QPushButton(u("Salvar"));
    cmdConfAlteraNat->setObjectName("cmdConfAlteraNat");
    CmdFecharPainelAltNat = new QPushButton(u("Voltar"));
    CmdFecharPainelAltNat->setObjectName("CmdFecharPainelAltNat");
    pn->addWidget(cmdConfAlteraNat, 2, 1);
    pn->addWidget(CmdFecharPainelAltNat, 2, 2);
    // The panel is in no layout, so its place is set by hand in the same units as the window's
    // size: it ends at 350 + 7170 = 7520 of 12000 across and at 1080 + 1520 = 2600 of 8400 down.
    Painel_AlteraNatReq->setGeometry(bxPx(350), bxPx(1080), bxPx(7170), bxPx(1520));
    // Hidden explicitly, or it would appear together with the window. CmdAlteraNat_Click shows it
    // and raises it.
    Painel_AlteraNatReq->hide();

    // Digit boxes and how many digits each pads to.
    const std::vector<std::pair<int, std::vector<QLineEdit *>>> digitos = {
        {3, {MskEconomia_domiciliar, MskTipo_Domiciliar, MskEconomia_Comercial, MskTipo_Comercial, MskEconomia_Industria,
             MskTipo_Industria, MskEconomia_Publica, MskTipo_Publica, MskEconomia_Outros, MskTipo_Outros,
             MskEconomia_dom, MskEconomia_Com, MskEconomia_Ind, MskEconomia_Pub, MskEconomia_Out, MskNumPessoas,
             MskEconomia_dom2, MskEconomia_com2, MskEconomia_ind2, MskEconomia_pub2, MskEconomia_out2, msktipo_dom,
             msktipo_com, msktipo_ind, msktipo_pub, msktipo_out, MskEconomia_dom3, MskEconomia_com3,
             MskEconomia_ind3, MskEconomia_pub3, MskEconomia_out3, MskTipo_dom3, MskTipo_com3, MskTipo_ind3,
             MskTipo_pub3, MskTipo_out3}},
        {2, {Msksub_quadrante_rota, Msksetor, Mskquadra, Msklote}},
        {4, {MskSequencia}}};
    // The map position's parts carry their layouts; the others take digits.
    const QList<QLineEdit *> mapa{Msksub_quadrante_rota, Msksetor, Mskquadra, Msklote, MskSequencia};
    // One pass gives each box two things: the width it is padded to on leaving and a rule for what
    // can be typed.
    for (const auto &[n, caixas] : digitos)
        for (QLineEdit *c : caixas) {
            // entradaEvento looks for this property to pick the boxes it pads, and
            // caixaDigitos_LostFocus takes the width from it.
            c->setProperty("digitos", n);
            // For a map part the width becomes a layout of that many signs: 2 gives "##" and 4
            // gives "####". The others get a pattern that also accepts blank or fewer digits, as
            // the padding comes only on leaving.
            if (mapa.contains(c))
                PoeMascara(c, QString(n, '#'));
            else
                c->setValidator(new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(n)), c));
        }
    TxtTipoPiso->setMaxLength(25);

    // The agreement picker finds this list under its own name for the closing window.
    CmbConvenio->setObjectName("cmbConvenio");
    // The button shows only dots, so the tooltip names its action.
    CmdAlt_convenioADD->setToolTip(u("Atualizar dados do convênio"));
}

void FrmOS_Baixa_Form::montaHidrometro()
{
    auto *g = new QGridLayout(tabHidrometro);
    Label17_4 = new QLabel(u("Dados do Hidrômetro:"));
    Label17_4->setObjectName("Label17_4");
    g->addWidget(Label17_4, 0, 0, 1, 4);
    // Row 0 holds the title. The helper below captures this counter by reference and moves it on
    // after each box, so the order of the calls is the order on screen.
    int linha = 1;
    auto poe = [&](QWidget *w, const char *nome, const QString &rotulo) {
        w->setObjectName(nome);
        g->addWidget(new QLabel(rotulo), linha, 0);
        g->addWidget(w, linha, 1, 1, 3);
        ++linha;
    };
    cmbNF = new QComboBox;
    poe(cmbNF, "cmbNF", u("Nota fiscal:"));
    txtFabricante = new QLineEdit;
    poe(txtFabricante, "txtFabricante", u("Fabricante:"));
    cmbModeloHD = new QComboBox;
    poe(cmbModeloHD, "cmbModeloHD", u("Modelo:"));
    cmbTipoInstalacao = new QComboBox;
    poe(cmbTipoInstalacao, "cmbTipoInstalacao", u("Tipo de instalação:"));
    cmbSituacaoHD = new QComboBox;
    poe(cmbSituacaoHD, "cmbSituacaoHD", u("Situação:"));
    txtVazao = new QLineEdit;
    poe(txtVazao, "txtVazao", u("Vazão:"));
    txtDiametro = new QLineEdit;
    poe(txtDiametro, "txtDiametro", u("Diâmetro:"));
    mskDigitos = new QLineEdit;
    poe(mskDigitos, "mskDigitos", u("Qtde. dígitos:"));
    // Eight boxes use rows 1 to 8, so the counter is now 9. This empty row takes the spare height
    // and keeps the boxes together at the top.
    g->setRowStretch(linha, 1);
    // The widths of the columns these boxes are stored in.
    TxtNum_hidrometro->setMaxLength(15);
    // Works only because montaAba0 made this combo editable; a plain combo has no line edit to
    // limit.
    txtdiametro_hidr->lineEdit()->setMaxLength(10);
    txtVazao->setMaxLength(6);
    txtDiametro->setMaxLength(6);
    // Allows blank and up to four digits. The validator has the box as its parent and is deleted
    // with it.
    mskDigitos->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,4}"), mskDigitos));
    // This box and the next belong to tabs 2 and 8; only their limits are set here.
    TxtTempoMoradia->setMaxLength(30);
    TxtCapacidadeReserv->setMaxLength(20);
}

void FrmOS_Baixa_Form::montaDadosTecnicos()
{
    auto *g = new QGridLayout(tabDadosTecnicos);
    // The first and last headings are blank: they stand over the row captions and over the "+"
    // buttons.
    const QString cab[] = {QString(), u("Lado"), u("Localização"), u("Dist."), u("Prof."), u("Diâm."), u("Material"),
                           QString()};
    for (int k = 0; k < 8; ++k)
        g->addWidget(new QLabel(cab[k]), 0, k);
    // These three helpers create a control and name it, without a place. The caller stores the
    // pointer and adds it to the grid.
    auto lista = [](const char *nome) {
        auto *c = new QComboBox;
        c->setObjectName(nome);
        return c;
    };
    auto caixa = [](const char *nome) {
        auto *c = new QLineEdit;
        c->setObjectName(nome);
        return c;
    };
    auto botao = [](const char *nome) {
        auto *b = new QPushButton("+");
        b->setObjectName(nome);
        return b;
    };
    // Describes one row: the addresses of the members to fill and the object names to give. The
    // pairs must stay in step, since nothing checks that a pointer and its name belong together.
    struct Linha {
        QString rotulo;
        QComboBox **lado, **loc, **mat, **cons, **pav;
        QLineEdit **ext, **prof, **diam;
        const char *nLado, *nLoc, *nExt, *nProf, *nDiam, *nMat, *nCons, *nPav;
        // addLoc is null on the two branch rows, which have no button to add a reference; the loop
        // tests it before use.
        QPushButton **addLoc, **addMat;
        const char *nAddLoc, *nAddMat;
    };
    const Linha linhas[] = {
        {u("Rede:"), &CmbLado_Rede_Agua, &CmbLoc_Rede_Agua, &CmbCod_RedeMat_agua, &CmbConservacao_rede_agua,
         &CmbPavimentacao_rede_agua, &TxtExtensao_Rede_Agua, &TxtProfundidade_Rede_Agua, &TxtDiametro_Rede_Agua,
         "CmbLado_Rede_Agua", "CmbLoc_Rede_Agua", "TxtExtensao_Rede_Agua", "TxtProfundidade_Rede_Agua",
         "TxtDiametro_Rede_Agua", "CmbCod_RedeMat_agua", "CmbConservacao_rede_agua", "CmbPavimentacao_rede_agua",
         &CmdAdicionarRefRedeAgua, &CmdAdicionarMatRedeAgua, "CmdAdicionarRefRedeAgua", "CmdAdicionarMatRedeAgua"},
        {u("Ramal:"), &CmbLado_Ramal_Agua, &CmbRef_Ramal_Agua, &CmbCod_RamalMat_agua, &CmbConservacao_ramal_agua,
         &CmbPavimentacao_ramal_agua, &TxtExtensao_Ramal_Agua, &txtProfundidade_Ramal_Agua, &TxtDiametro_Ramal_Agua,
         "CmbLado_Ramal_Agua", "CmbRef_Ramal_Agua", "TxtExtensao_Ramal_Agua", "txtProfundidade_Ramal_Agua",
         "TxtDiametro_Ramal_Agua", "CmbCod_RamalMat_agua", "CmbConservacao_ramal_agua", "CmbPavimentacao_ramal_agua",
         nullptr, &CmdAdicionarMatRamalAgua, nullptr, "CmdAdicionarMatRamalAgua"},
        {u("Rede:"), &CmbLado_Rede_Esgoto, &CmbLoc_Rede_Esgo, &CmbCod_RedeMat_esgo, &CmbConservacao_rede_esgoto,
         &CmbPavimentacao_rede_esgoto, &TxtExtensao_Rede_Esgoto, &TxtProfundidade_Rede_Esgoto,
         &TxtDiametro_Rede_Esgoto, "CmbLado_Rede_Esgoto", "CmbLoc_Rede_Esgo", "TxtExtensao_Rede_Esgoto",
         "TxtProfundidade_Rede_Esgoto", "TxtDiametro_Rede_Esgoto", "CmbCod_RedeMat_esgo", "CmbConservacao_rede_esgoto",
         "CmbPavimentacao_rede_esgoto", &CmdAdicionarRefRedeEsgoto, &CmdAdicionarMatRedeEsgo,
         "CmdAdicionarRefRedeEsgoto", "CmdAdicionarMatRedeEsgo"},
        {u("Ramal:"), &CmbLado_Ramal_Esgoto, &CmbRef_Ramal_Esgoto, &CmbCod_RamalMat_esgo, &CmbConservacao_ramal_esgoto,
         &CmbPavimentacao_ramal_esgoto, &TxtExtensao_Ramal_Esgoto, &TxtProfundidade_Ramal_Esgoto,
         &TxtDiametro_Ramal_Esgoto, "CmbLado_Ramal_Esgoto", "CmbRef_Ramal_Esgoto", "TxtExtensao_Ramal_Esgoto",
         "TxtProfundidade_Ramal_Esgoto", "TxtDiametro_Ramal_Esgoto", "CmbCod_RamalMat_esgo",
         "CmbConservacao_ramal_esgoto", "CmbPavimentacao_ramal_esgoto", nullptr, &CmdAdicionarMatRamalEsgo, nullptr,
         "CmdAdicionarMatRamalEsgo"},
    };
    // Row 0 has the headings, so the four lines take rows 1 to 4.
    int r = 1;
    for (const Linha &l : linhas) {
        g->addWidget(new QLabel(l.rotulo), r, 0);
        // Each call creates the control, stores it in the window's member and places it, all in
        // one expression. Before this loop runs, those members are not set.
        g->addWidget(*l.lado = lista(l.nLado), r, 1);
        g->addWidget(*l.loc = lista(l.nLoc), r, 2);
        g->addWidget(*l.ext = caixa(l.nExt), r, 3);
        g->addWidget(*l.prof = caixa(l.nProf), r, 4);
        g->addWidget(*l.diam = caixa(l.nDiam), r, 5);
        g->addWidget(*l.mat = lista(l.nMat), r, 6);
        // Holds one or two buttons in a single cell, so rows with and without the reference button
        // stay aligned.
        auto *botoes = new QHBoxLayout;
        if (l.addLoc)
            botoes->addWidget(*l.addLoc = botao(l.nAddLoc));
        botoes->addWidget(*l.addMat = botao(l.nAddMat));
        g->addLayout(botoes, r, 7);
        *l.cons = lista(l.nCons);
        *l.pav = lista(l.nPav);
        // The condition and paving combos were created just above but not placed. They go below
        // all four lines, in the block that starts with `estados`.
        ++r;
    }
    g->addWidget(new QLabel(u("Macro:")), r, 0);
    MskMacro = caixa("MskMacro");
    // In Qt's input masks a 9 stands for a digit, so the box has three places and takes nothing
    // else.
    MskMacro->setInputMask("999");
    g->addWidget(MskMacro, r, 1);
    ++r;
    // Built after the loop because it copies the combo pointers themselves; earlier it would have
    // copied pointers not yet set.
    const std::pair<QString, QComboBox *> estados[] = {
        {u("Conservação rede:"), CmbConservacao_rede_agua},      {u("Conservação ramal:"), CmbConservacao_ramal_agua},
        {u("Pavimentação rede:"), CmbPavimentacao_rede_agua},    {u("Pavimentação ramal:"), CmbPavimentacao_ramal_agua},
        {u("Conservação rede:"), CmbConservacao_rede_esgoto},    {u("Conservação ramal:"), CmbConservacao_ramal_esgoto},
        {u("Pavimentação rede:"), CmbPavimentacao_rede_esgoto},  {u("Pavimentação ramal:"), CmbPavimentacao_ramal_esgoto},
    };
    for (int k = 0; k < 8; ++k) {
        // The first four, for water, go on the left and the sewer ones on the right. At this point
        // r is 6, so k = 5 puts its caption in row 7, column 4, with the combo in columns 5 and 6.
        g->addWidget(new QLabel(estados[k].first), r + k % 4, k < 4 ? 0 : 4);
        g->addWidget(estados[k].second, r + k % 4, k < 4 ? 1 : 5, 1, 2);
    }

    // Filling selects the first item by itself, so the index goes back to -1 and a line without
    // data shows nothing chosen.
    auto enche = [](QComboBox *c, const baixa::ListaTecnica &t) {
        for (const baixa::CodigoTecnico &x : t)
            c->addItem(x.palavra);
        c->setCurrentIndex(-1);
    };
    // The rows in baixa::kLinhasTecnicas' order.
    for (int k = 0; k < 4; ++k) {
        // Both tables are read with the same k, so a row moved in one must be moved in the other,
        // or a line gets another line's lists.
        enche(*linhas[k].lado, *baixa::kLinhasTecnicas[k].listaLado);
        // A line may have no fixed list of places; its combo is then left empty here. The material
        // combos are not filled in this method at all.
        if (baixa::kLinhasTecnicas[k].listaLocal)
            enche(*linhas[k].loc, *baixa::kLinhasTecnicas[k].listaLocal);
        enche(*linhas[k].cons, baixa::kConservacao);
        enche(*linhas[k].pav, baixa::kPavimentacao);
    }
}

void FrmOS_Baixa_Form::montaDadosAdicionais()
{
    auto *caixa = new QVBoxLayout(tabDadosAdicionais);
    MSFlexGrade = new QTableWidget(0, 3);
    MSFlexGrade->setObjectName("MSFlexGrade");
    MSFlexGrade->horizontalHeader()->hide();
    MSFlexGrade->verticalHeader()->hide();
    // The table opens no editor of its own. Text1, Combo2 and txtMemorando below are separate
    // editors that float over its cells.
    MSFlexGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table does not take ownership of a delegate, so it is given as the parent to have it
    // deleted along with the grid.
    MSFlexGrade->setItemDelegate(new DaDelegado(MSFlexGrade));
    caixa->addWidget(MSFlexGrade);
    // The editors are children of the viewport, so the cell rectangles the table reports can be
    // used for them as they are, and they are clipped at its edge.
    Text1 = new QLineEdit(MSFlexGrade->viewport());
    Text1->setObjectName("Text1");
    Combo2 = new QComboBox(MSFlexGrade->viewport());
    Combo2->setObjectName("Combo2");
    txtMemorando = new QPlainTextEdit(MSFlexGrade->viewport());
    txtMemorando->setObjectName("txtMemorando");
    // The casts give the three different types one common type, which the list in the loop needs.
    // All start hidden, since no cell is being edited yet.
    for (QWidget *w : {static_cast<QWidget *>(Text1), static_cast<QWidget *>(Combo2), static_cast<QWidget *>(txtMemorando)}) {
        w->hide();
    }
}

void FrmOS_Baixa_Form::montaColetor(QWidget *aba)
{
    // The page must already have its grid, because the result is used without a null test.
    // montaAba12 makes it before calling this.
    auto *g = qobject_cast<QGridLayout *>(aba->layout());
    // Starts below what montaAba12 placed. Three slots and the file list use rows 0 and 1, so r is
    // 2: the title goes to row 2, the counters to rows 3 and 4, the hidden frame to 5 and the
    // buttons to 6.
    int r = g->rowCount();
    // A BxRotulo and not a plain label, so that the window can attach an action to a double click
    // on it.
    Label7 = new BxRotulo(u("Importação de O.S eletrônica"));
    Label7->setObjectName("Label7");
    g->addWidget(Label7, r++, 0, 1, 6);
    // Replaces the "Receber" that montaAba12 gave this button; this is the text the clerk sees.
    CmdRecebeGrade->setText(u("&Importação"));

    // Each entry pairs the member to fill with its object name and its caption. The order decides
    // the cell, two counters to a row.
    const std::pair<QLineEdit **, std::pair<const char *, const char *>> contadores[] = {
        {&txt_osExe, {"txt_osExe", "OS(s) baixada(s) executada(s):"}},
        {&txt_osCanc, {"txt_osCanc", "OS(s) cancelada(s) / Indeferida(s):"}},
        {&Txt_OsEmExec, {"Txt_OsEmExec", "OS(s) em execução:"}},
        {&txt_osNaoExe, {"txt_osNaoExe", "OS(s) não baixada(s):"}},
    };
    int k = 0;
    for (const auto &[caixa, nomes] : contadores) {
        *caixa = new QLineEdit("0");
        (*caixa)->setObjectName(nomes.first);
        // k / 2 gives the row and k % 2 the side: k = 3 goes to the second row, with the caption
        // in column 2 and the box in column 3.
        g->addWidget(new QLabel(u(nomes.second)), r + k / 2, (k % 2) * 2);
        g->addWidget(*caixa, r + k / 2, (k % 2) * 2 + 1);
        ++k;
    }
    // Four counters at two to a row took two rows. A third pair would need this number raised, or
    // the frame below would cover it.
    r += 2;
    // Every key pressed in these three is discarded.
    for (QLineEdit *e : {txt_osExe, txt_osCanc, txt_osNaoExe})
        e->setReadOnly(true);

    Frame_4 = new QWidget;
    Frame_4->setObjectName("Frame_4");
    auto *f = new QHBoxLayout(Frame_4);
    cmbLoteEquipe = new QComboBox;
    cmbLoteEquipe->setObjectName("cmbLoteEquipe");
    cmdManual_3 = new QPushButton(u("&Selecionar Arquivo"));
    cmdManual_3->setObjectName("cmdManual_3");
    f->addWidget(cmbLoteEquipe, 1);
    f->addWidget(cmdManual_3);
    // Starts hidden although it holds a grid row; an empty row takes no height, so the buttons
    // close up until the frame is shown.
    Frame_4->hide();
    g->addWidget(Frame_4, r++, 0, 1, 6);

    auto *botoes = new QHBoxLayout;
    cmdManual_0 = new QPushButton(u("&Manual"));
    cmdManual_0->setObjectName("cmdManual_0");
    // Created and placed like its neighbour but hidden, so the pointer is valid and the button
    // needs only show() to appear.
    cmdManual_0->hide();
    cmdManual_2 = new QPushButton(u("Encerrar"));
    cmdManual_2->setObjectName("cmdManual_2");
    cmdManual_2->setToolTip(u("Abrir tela de encerramento de arquivo"));
    botoes->addWidget(cmdManual_0);
    botoes->addWidget(cmdManual_2);
    // Takes the spare width at the end, so the buttons stay at the left at their own size.
    botoes->addStretch();
    g->addLayout(botoes, r++, 0, 1, 6);
}

} // namespace rq
